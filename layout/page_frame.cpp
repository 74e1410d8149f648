// The document page frame: page handle, margins, fonts, text and fill primitives, placed images,
// watermarks and heading decorations.

#include "layout/page_frame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/image.h"

namespace {

// Lengths are kept far inside int32, so sums and differences of a few of them cannot overflow,
// whatever a damaged setting says.
constexpr double kLengthLimit = 1e8;

int ClampToLength(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::trunc(value), -kLengthLimit, kLengthLimit));
}

// Layout alignment (0 left, 1 right, 2 centre) to the paint context's (0 left, 1 centre, 2 right).
int PageFrameContextAlignment(int alignment) {
  if (alignment == 1) return 2;
  if (alignment == 2) return 1;
  return 0;
}

// The size of a text laid out unwrapped in the page's font, rounded up; zero for an empty text.
struct UnwrappedSize {
  int width = 0;
  int height = 0;
};
UnwrappedSize MeasureUnwrapped(LLayoutPage page, const char* text) {
  if (!text || !*text) return {};
  float w = 0;
  float h = 0;
  page.Context().MeasureText(&w, &h, text, 0, 0, 0, 0, LDrawTextFormat());
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

// Draws a text on as many lines as its own line breaks give, however wide: where it is wider than
// the box it reaches out of it on the side away from its alignment.
void DrawUnwrapped(LLayoutPage page, const char* text, int x, int y, int w, int h, int contextAlignment) {
  int lineWidth = MeasureLineWidth(page, text);
  if (lineWidth > w) {
    if (contextAlignment == 2) x -= lineWidth - w;
    if (contextAlignment == 1) x -= (lineWidth - w) / 2;
    w = lineWidth + 1;
  }
  page.Context().DrawText(text, x, y, w, h, contextAlignment, 0, 1, 0);
}

}  // namespace

int LLayoutPage::OffsetX() const { return m_pdf ? 0 : ClampToLength(m_canvas->m_printableX * m_canvas->m_fontScale); }
int LLayoutPage::OffsetY() const { return m_pdf ? 0 : ClampToLength(m_canvas->m_printableY * m_canvas->m_fontScale); }

int LLayoutPage::Inches(double inches) const { return ClampToLength(inches * PerInch()); }

int LLayoutPage::FontHeight(double points) const {
  double value = points * FontScale();
  if (!std::isfinite(value)) return 1;
  value = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  return static_cast<int>(std::clamp(value, -kLengthLimit, kLengthLimit));
}

void LLayoutPage::BeginPage() const {
  if (m_pdf) {
    BeginPdfPage(m_pdf);
  } else {
    m_canvas->BeginPage();
  }
  // Every page starts with opaque black lines one unit wide.
  Context().SetStrokeColor(LGuiColorAlpha{LRGBColor(), 255});
  Context().SetLineWidth(1);
}

void LLayoutPage::EndPage(const LTemplateRecord* style) const {
  if (m_pdf) {
    EndPdfPage(m_pdf, style);
    return;
  }
  if (style) DrawTemplateImages(*style, 3, *this);
  m_canvas->EndPage();
}

void ComputePageMargins(DocumentPageMargins* margins, const LDataRecord& options, LLayoutPage page, bool small,
                        const LTemplateRecord* style) {
  double topBottom = options.GetDoubleOr(small ? "SmallMarginTopBottom" : "MarginTopBottom", small ? 0.25 : 0.75);
  double sides = options.GetDoubleOr(small ? "SmallMarginSides" : "MarginSides", small ? 0.25 : 0.75);
  int inset = page.Inches(GetBorderStyleWidth(style));
  int top = page.Inches(topBottom) - page.OffsetY() + inset;
  int side = page.Inches(sides) - page.OffsetX() + inset;
  int width = page.PageWidth();
  int height = page.PageHeight();
  DocumentPageMargins m;
  m.top = top;
  m.side = side;
  m.contentWidth = width - 2 * side;
  m.halfContentWidth = m.contentWidth / 2;
  m.bottom = height - top;
  m.contentHeight = m.bottom - m.top;
  m.small = small;
  if (m.top < 0) m.top = 0;
  if (m.side < 0) m.side = 0;
  if (m.contentWidth < 0) {
    m.contentWidth = std::abs(width);
    m.halfContentWidth = std::abs(width) / 2;
    m.side = 0;
  }
  if (m.bottom < 0) {
    m.bottom = std::abs(height);
    m.top = 0;
  }
  if (m.contentHeight < 0) {
    m.contentHeight = m.bottom;
    m.top = 0;
  }
  *margins = m;
}

void MakePageFont(LGuiFont* font, LLayoutPage page, const char* face, int weight, bool italic, double points) {
  int height = page.FontHeight(points);
  // A font taller than a quarter of the page could not put a line on a page with its margins; such
  // sizes come only from damaged styles and are drawn at a quarter page.
  int tallest = std::max(8, page.PageHeight() / 4);
  height = std::clamp(height, 1, tallest);
  font->CreateFont(face, weight >= 600, italic, weight, static_cast<float>(height));
}

void MakeDocumentFont(LGuiFont* font, LLayoutPage page, const LDocumentTextStyle& style, double multiple) {
  MakePageFont(font, page, style.face, style.weight, style.italic, style.size * multiple);
}

void SelectFont(LLayoutPage page, const LGuiFont& font) {
  LPaintContext& context = page.Context();
  context.m_savedFont.Assign(context.m_font);
  context.m_font.Assign(font);
}

void RestoreFont(LLayoutPage page) {
  LPaintContext& context = page.Context();
  context.m_font.Assign(context.m_savedFont);
}

void SetTextColor(LLayoutPage page, LRGBColor color) { page.Context().m_textColor = LGuiColorAlpha{color, 255}; }

int MeasureWrappedHeight(LLayoutPage page, const char* text, int width) {
  if (!text || !*text) return 0;
  float w = 0;
  float h = 0;
  LDrawTextFormat format;
  format.wrap = 1;
  page.Context().MeasureText(&w, &h, text, 0, 0, static_cast<float>(std::max(width, 1)), FLT_MAX, format);
  return static_cast<int>(std::ceil(h));
}

int MeasureLineWidth(LLayoutPage page, const char* text) { return MeasureUnwrapped(page, text).width; }

int MeasureWidestLine(LLayoutPage page, const std::vector<const char*>& texts, int64_t enough) {
  // Texts of printable ASCII alone are measured many at once, one to a line of a joined text: each
  // line of it lays out as its text alone (same font, left to right, nothing to wrap), and the
  // joined text measures as its widest line. A column of thousands of cells then costs a few
  // layouts instead of one each.
  constexpr size_t kLinesPerMeasure = 32;
  auto plain = [](const char* text) {
    for (const char* p = text; *p; ++p) {
      if (*p < 0x20 || *p > 0x7E) return false;
    }
    return true;
  };
  int widest = 0;
  std::string joined;
  size_t lines = 0;
  auto flush = [&] {
    if (lines > 0) widest = std::max(widest, MeasureLineWidth(page, joined.c_str()));
    joined.clear();
    lines = 0;
  };
  for (const char* text : texts) {
    if (widest >= enough) break;
    if (!text || !*text) continue;
    if (!plain(text)) {
      widest = std::max(widest, MeasureLineWidth(page, text));
      continue;
    }
    if (lines > 0) joined += '\n';
    joined += text;
    if (++lines == kLinesPerMeasure) flush();
  }
  if (widest < enough) flush();
  return widest;
}

int MeasureLineHeight(LLayoutPage page, const char* text) { return MeasureUnwrapped(page, text).height; }

int BracketShift(LLayoutPage page, const char* text) {
  if (!text) return 0;
  const char* p = strchr(text, ')');
  if (!p) return 0;
  while (*p == ')') ++p;
  for (; *p; ++p) {
    if (static_cast<unsigned char>(*p) >= '!') return 0;
  }
  return MeasureLineWidth(page, ")");
}

void DrawLayoutText(LLayoutPage page, const char* text, int x, int y, int w, int h, int alignment) {
  if (!text || !*text) return;
  int contextAlignment = PageFrameContextAlignment(alignment);
  if (page.IsPdf()) {
    x += BracketShift(page, text);
    page.Context().DrawText(text, x, y, w, h, contextAlignment, 0, 1, 0);
    return;
  }
  if (contextAlignment == 2) {
    DrawUnwrapped(page, text, x, y, w, h, contextAlignment);
  } else {
    page.Context().DrawText(text, x, y, w, h, contextAlignment, 0, 1, 0);
  }
}

void DrawWrappedLayoutText(LLayoutPage page, const char* text, int x, int y, int w, int h, int alignment) {
  if (!text || !*text) return;
  page.Context().DrawText(text, x, y, w, h, PageFrameContextAlignment(alignment), 0, 1, 0);
}

void FillBox(LLayoutPage page, LRGBColor color, int x, int y, int w, int h) {
  LGuiSolidBrush brush(LGuiColorAlpha{color, 255});
  page.Context().FillRect(brush, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                          static_cast<float>(h));
}

void SetStrokeColor(LLayoutPage page, LRGBColor color) { page.Context().SetStrokeColor(LGuiColorAlpha{color, 255}); }

void DrawTemplateImages(const LTemplateRecord& style, int layer, LLayoutPage page) {
  cairo_t* cr = page.Context().GetPlatformContext();
  if (!cr) return;
  for (const auto& placed : style.Images()) {
    if (placed->z != layer) continue;
    LGuiCocoaImage image;
    if (!image.SetFromBitmap(placed->bitmap)) continue;
    image.Draw(cr, page.Inches(placed->x), page.Inches(placed->y), page.Inches(placed->w), page.Inches(placed->h));
  }
}

void BeginPdfPage(LPdfPaintDevice* device) { device->StartPage(); }

void EndPdfPage(LPdfPaintDevice* device, const LTemplateRecord* style) {
  if (style) DrawTemplateImages(*style, 3, device);
  device->EndPage();
}

int DrawWatermarkText(LLayoutPage page, const char* text, int x, int y, int w) {
  int h = MeasureWrappedHeight(page, text, w);
  x += BracketShift(page, text);
  page.Context().DrawText(text, x, y, w, h, 1, 0, 1, 0);
  return h;
}

void DrawWatermark(LLayoutPage page, const DocumentPageMargins& margins, const char* word, int* y, LRGBColor color) {
  LGuiFont font;
  MakePageFont(&font, page, "Helvetica", 700, false, 24);
  SelectFont(page, font);
  SetTextColor(page, color);
  *y += DrawWatermarkText(page, word, margins.side, *y, margins.contentWidth);
  SetTextColor(page, LRGBColor());
  RestoreFont(page);
}

void SetDefaultPadding(HeaderStylePadding* padding, LLayoutPage page) {
  int pad = page.Inches(0.09);
  *padding = HeaderStylePadding{pad, pad, pad, pad, 0, false};
}

void ComputeHeaderStylePadding(HeaderStylePadding* padding, LLayoutPage page, int headingStyle) {
  switch (headingStyle) {
    case 1:
    case 2:
      padding->layoutText = true;
      break;
    case 3:
    case 4:
      padding->top = padding->right = padding->bottom = padding->left = page.Inches(0.12);
      padding->layoutText = true;
      break;
    case 5:
    case 6:
      padding->top = page.Inches(0.22);
      padding->bottom = page.Inches(0.12);
      break;
    case 7:
    case 8:
      padding->top = page.Inches(0.22);
      padding->headingGap = page.Inches(0.21);
      break;
    case 9:
    case 10:
      padding->left = page.Inches(0.155);
      break;
    default:
      break;
  }
}

void DrawHeaderStyleBox(LLayoutPage page, int x, int y, int w, int h, int headingHeight, int headingStyle,
                        const LTemplateRecord& style) {
  if (headingStyle < 1 || headingStyle > 10) return;
  LRGBColor c = style.GetColor(headingStyle % 2 == 1 ? 1 : 2);
  int band = page.Inches(0.13);
  int pad = page.Inches(0.09);
  int line = page.Inches(0.03);
  switch (headingStyle) {
    case 1:
    case 2:
      FillBox(page, c, x, y, w, h);
      break;
    case 3:
    case 4:
      FillBox(page, c, x, y, w, line);
      FillBox(page, c, x, y, line, h);
      FillBox(page, c, x + w - line, y, line, h);
      FillBox(page, c, x, y + h - line, w, line);
      break;
    case 5:
    case 6:
      FillBox(page, c, x, y, w, band);
      FillBox(page, c, x, y + h - line, w, line);
      break;
    case 7:
    case 8:
      if (headingHeight == 0) break;
      FillBox(page, c, x, y, w, band);
      FillBox(page, c, x, y + band + headingHeight + 2 * pad, w, line);
      break;
    default:
      FillBox(page, c, x, y, band / 2, h);
      break;
  }
}

void DrawAlignedText(LLayoutPage page, const char* text, int x, int y, int width, int height, int alignment) {
  if (!text || !*text) return;
  LPaintContext& context = page.Context();
  if (MeasureLineWidth(page, text) > width) {
    context.DrawText(text, x, y, width, height, 0, 0, 1, 0);
    return;
  }
  switch (alignment) {
    case 1:
      context.DrawText(text, x, y, width, height, 1, 0, 1, 0);
      break;
    case 2:
      context.DrawText(text, x, y, width, height, 2, 0, 1, 0);
      break;
    default:
      context.DrawText(text, x, y, width, height, 0, 0, 1, 0);
      break;
  }
}

int DrawWrappedTextAt(LLayoutPage page, const LGuiFont& font, const char* text, int x, int y, int width) {
  SelectFont(page, font);
  const int h = MeasureWrappedHeight(page, text, width);
  DrawWrappedLayoutText(page, text, x, y, width, h, 0);
  return h;
}

namespace {

int MeasurePrefix(LLayoutPage page, const char* text, size_t count, int width) {
  std::string prefix(text, count);
  return MeasureWrappedHeight(page, prefix.c_str(), width);
}

}  // namespace

namespace {

// The length of the line break that ends the text before end, or 0.
size_t BreakBefore(const char* s, size_t end) {
  if (end >= 2 && s[end - 2] == '\r' && s[end - 1] == '\n') return 2;
  return end >= 1 && (s[end - 1] == '\n' || s[end - 1] == '\r') ? 1 : 0;
}

// The longest beginning of the n bytes at s that fits height, by galloping up from a short
// beginning (a long text is never laid out whole when only a page of it fits), then halving.
size_t FittingLength(LLayoutPage page, const char* s, size_t n, int width, int height) {
  size_t lo = 0;
  int loHeight = 0;
  size_t probe = std::min<size_t>(n, 512);
  int probeHeight = 0;
  for (;;) {
    probeHeight = MeasurePrefix(page, s, probe, width);
    if (probeHeight > height) break;
    lo = probe;
    loHeight = probeHeight;
    if (probe == n) return n;
    // Grow towards the length the heights so far promise (a little beyond it), at most doubling:
    // a long measure costs more than its share, so overshooting far is dear.
    size_t next = probe * 2;
    if (probeHeight > 0) {
      const double promised = static_cast<double>(probe) * height / probeHeight * 1.05;
      next = std::clamp(static_cast<size_t>(promised), probe + 1, probe * 2);
    }
    probe = std::min(n, next);
  }
  // The longest fitting prefix lies in (lo, hi). The heights grow about evenly with the length,
  // so the next probe is guessed from them (a few measures of a long text instead of a dozen);
  // every other probe halves the range, so an uneven text costs at most twice a bisection.
  size_t hi = probe;
  int hiHeight = probeHeight;
  bool interpolate = true;
  while (hi - lo > 1) {
    size_t mid = lo + (hi - lo) / 2;
    if (interpolate && hiHeight > loHeight) {
      const double share = static_cast<double>(height - loHeight) / (hiHeight - loHeight);
      mid = lo + static_cast<size_t>(share * static_cast<double>(hi - lo));
      mid = std::clamp(mid, lo + 1, hi - 1);
    }
    interpolate = !interpolate;
    const int h = MeasurePrefix(page, s, mid, width);
    if (h <= height) {
      lo = mid;
      loHeight = h;
    } else {
      hi = mid;
      hiHeight = h;
    }
  }
  return lo;
}

}  // namespace

void TakeFittingText(LLayoutPage page, LLongString* text, int width, int height, LLongString* head) {
  const char* s = text->c_str();
  const size_t n = text->Length();
  size_t count = n;
  if (height >= 0 && n > 0) {
    // Whole lines first, each measured alone: a text of many lines (a records log) then costs a
    // few short measures per page. The sum is checked against one measure of the lines together,
    // and the byte search below goes on within the first line that no longer fits.
    size_t base = 0;
    int used = 0;
    if (n > 512) {
      size_t at = 0;
      int sum = 0;
      while (at < n) {
        const void* found = memchr(s + at, '\n', n - at);
        if (!found) break;
        const size_t end = static_cast<size_t>(static_cast<const char*>(found) - s) + 1;
        const int h = MeasurePrefix(page, s + at, end - at - BreakBefore(s, end), width);
        if (sum + h > height) break;
        sum += h;
        at = end;
      }
      if (at > 0 && MeasurePrefix(page, s, at - BreakBefore(s, at), width) == sum) {
        base = at;
        used = sum;
      }
    }
    const char* r = s + base;
    const size_t rest = n - base;
    const size_t lo = rest == 0 ? 0 : FittingLength(page, r, rest, width, height - used);
    if (lo < rest) {
      count = base + LUtf8CutLength(r, rest, lo);
      // A fitting part that ends where its line ends takes the line break along: the break itself
      // would only measure as one more (empty) line, and the line must not be cut at its last
      // blank. Otherwise it is cut after its last line break or blank, when it has one.
      if (count == base + lo && (r[lo] == '\r' || r[lo] == '\n')) {
        count += (r[lo] == '\r' && lo + 1 < rest && r[lo + 1] == '\n') ? 2 : 1;
      } else {
        size_t i = count;
        while (i > base && s[i - 1] != '\n' && s[i - 1] != ' ') --i;
        if (i > base || base > 0) count = i;
      }
    }
  }
  head->AssignText(std::string_view(s, count));
  std::string remainder(s + count, n - count);
  text->AssignText(remainder);
}

int MeasureWrappedHeightAtMost(LLayoutPage page, const char* text, int width, int limit) {
  if (!text || !*text) return 0;
  size_t n = strlen(text);
  size_t probe = 4096;
  while (probe < n) {
    int h = MeasurePrefix(page, text, LUtf8CutLength(text, n, probe), width);
    if (h > limit) return h;
    probe *= 2;
  }
  return MeasureWrappedHeight(page, text, width);
}

void TakeFirstCharacter(LLongString* text, LLongString* head) {
  if (text->IsEmpty()) {
    head->Clear();
    return;
  }
  size_t one = 1;
  while (one < text->Length() && (static_cast<unsigned char>(text->c_str()[one]) & 0xC0) == 0x80) ++one;
  head->AssignText(std::string_view(text->c_str(), one));
  std::string rest(text->c_str() + one, text->Length() - one);
  text->AssignText(rest);
}

std::string DocumentPdfTitle(const char* kind, const char* number) {
  std::string title = kind;
  if (number && *number) title.append(" ").append(number);
  return title;
}

bool FinishPdfFile(LPdfPaintDevice& device, const std::string& title,
                   const std::function<bool(LPdfPaintDevice*)>& draw) {
  if (!device.IsOpen()) return false;
  device.SetTitle(title.c_str());
  if (!draw(&device)) return false;
  if (device.m_endedPages + device.m_openPages < 1) return false;
  return device.Close();
}
