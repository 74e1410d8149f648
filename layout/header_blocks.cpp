// The head blocks of a document page: borders, title, addresses, company information and logo,
// and the company heading of report and receipt pages.

#include "layout/header_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "graphics/image.h"
#include "output/company_data.h"

namespace {

// The padding of a block in its heading style.
HeaderStylePadding BlockPadding(LLayoutPage page, int headingStyle) {
  // The defaults go in first because the heading style's pass works on a padding that is already
  // filled.
  HeaderStylePadding padding;
  SetDefaultPadding(&padding, page);
  ComputeHeaderStylePadding(&padding, page, headingStyle);
  return padding;
}

// Draws a block text with DrawLayoutText when the padding says so, else DrawWrappedLayoutText.
void DrawBlockText(LLayoutPage page, const HeaderStylePadding& padding, const char* text, int x, int y, int w, int h,
                   int alignment) {
  if (padding.layoutText) {
    DrawLayoutText(page, text, x, y, w, h, alignment);
  } else {
    DrawWrappedLayoutText(page, text, x, y, w, h, alignment);
  }
}

// Loads the company's logo and its size at logoHeight inches: false (image empty) without a path
// of a regular file, or when the file does not decode to a picture with a height.
bool LoadSizedLogo(LLayoutPage page, LDataRecord& company, double logoHeight, LGuiJPG& image, int* width,
                   int* height) {
  // The repair comes before the path is read, so a moved logo is looked for in its new place.
  RepairLogoPath(company);
  LShortString path;
  company.GetString("LogoJpeg", "", path);
  int pw = 0;
  int ph = 0;
  if (!IsRegularFilePath(path) || !image.LoadFile(path)) return false;
  image.GetSize(&pw, &ph);
  // Guards the division below. The width and height are written only after this point, so on
  // failure callers keep the values they passed in, which is why they start them at 0. A picture
  // of 600 by 200 at 0.75 inches high comes out 2.25 inches wide.
  if (ph <= 0) return false;
  *width = page.Inches(static_cast<double>(pw) / static_cast<double>(ph) * logoHeight);
  *height = page.Inches(logoHeight);
  return true;
}

// A block's two text styles and their fonts: its heading kind (caption, company name) and the
// body text (the other-text style), or the global style for both when the style says so.
struct BlockFonts {
  LDocumentTextStyle headStyle;
  LDocumentTextStyle bodyStyle;
  LGuiFont head;
  LGuiFont body;
  BlockFonts(LLayoutPage page, const LTemplateRecord& style,
             void (*headReader)(LDocumentTextStyle*, const LTemplateRecord&)) {
    // Both styles are read before either font is made, and they stay in the struct because callers
    // also need their colour and alignment when drawing.
    ReadStyleOrGlobal(&headStyle, style, headReader);
    ReadStyleOrGlobal(&bodyStyle, style, ReadOtherTextStyle);
    MakeDocumentFont(&head, page, headStyle);
    MakeDocumentFont(&body, page, bodyStyle);
  }
};

}  // namespace

// Works outwards from the content rectangle: n is the depth of the rules and their gaps, and p
// adds half as much again as clearance. With 100 units to the inch, style 1 gives n = 12 and p =
// 6, so the box starts 18 units outside the content and is 36 wider. Style 5 gives n = 24 and p =
// 12, which is 36 units outside.
void DrawPageBorder(LLayoutPage page, int x, int y, int width, int height, const LTemplateRecord& style) {
  int borderStyle = style.GetInt("BorderStyle", 0);
  if (borderStyle == 0) return;
  int thin = page.Inches(0.03);
  int thick = page.Inches(0.13);
  int outer = 0;
  int inner = 0;
  int outerColor = 1;
  int innerColor = 1;
  // Chooses the thickness and the style colour (1 or 2) of each rule. An inner thickness left at 0
  // means a single rule, and a style above 10 or below 0 draws nothing.
  switch (borderStyle) {
    case 1: outer = thin; break;
    case 2: outer = thin; outerColor = 2; break;
    case 3: outer = thick; break;
    case 4: outer = thick; outerColor = 2; break;
    case 5: outer = thin; inner = thin; break;
    case 6: outer = thin; inner = thin; outerColor = innerColor = 2; break;
    case 7: outer = thin; inner = thin; innerColor = 2; break;
    case 8: outer = thick; inner = thin; break;
    case 9: outer = thick; inner = thin; outerColor = innerColor = 2; break;
    case 10: outer = thick; inner = thin; innerColor = 2; break;
    default: return;
  }
  int gap = page.Inches(0.09);
  int m = outer + gap;
  int n = m + (inner > 0 ? gap + inner : 0);
  int p = static_cast<int>(n * 0.5);
  int bx = x - n - p;
  int by = y - n - p;
  int bw = width + 2 * n + 2 * p;
  int bh = height + 2 * n + 2 * p;
  LRGBColor c = style.GetColor(outerColor);
  // Four filled bars make the rule. They overlap at the corners, which doesn't show because they
  // share one colour.
  FillBox(page, c, bx, by, bw, outer);
  FillBox(page, c, bx, by, outer, bh);
  FillBox(page, c, bx + bw - outer, by, outer, bh);
  FillBox(page, c, bx, by + bh - outer, bw, outer);
  if (inner <= 0) return;
  c = style.GetColor(innerColor);
  // The inner rule starts one outer thickness plus one gap inside the outer box. The size shrinks
  // by twice that, which keeps the two rules concentric.
  bx += m;
  by += m;
  bw -= 2 * m;
  bh -= 2 * m;
  FillBox(page, c, bx, by, bw, inner);
  FillBox(page, c, bx, by, inner, bh);
  FillBox(page, c, bx + bw - inner, by, inner, bh);
  FillBox(page, c, bx, by + bh - inner, bw, inner);
}

void DrawHeaderFooterBorder(LLayoutPage page, int x, int y, int width, bool isHeader, const LTemplateRecord& style) {
  int borderStyle = style.GetInt(isHeader ? "HeaderBorderStyle" : "FooterBorderStyle", 0);
  if (borderStyle < 1 || borderStyle > 8) return;
  int thin = page.Inches(0.06);
  int thick = page.Inches(0.26);
  int gap = page.Inches(0.09);
  LRGBColor c1 = style.GetColor(1);
  LRGBColor c2 = style.GetColor(2);
  switch (borderStyle) {
    case 1: FillBox(page, c1, x, y, width, thin); break;
    case 2: FillBox(page, c2, x, y, width, thin); break;
    case 3: FillBox(page, c1, x, y, width, thick); break;
    case 4: FillBox(page, c2, x, y, width, thick); break;
    case 5:
      // The second colour takes width / 3 and the first takes the remainder, so integer division
      // leaves no gap: a width of 700 splits into 467 and 233, the second starting at x + 467.
      FillBox(page, c1, x, y, width - width / 3, thick);
      FillBox(page, c2, x + width - width / 3, y, width / 3, thick);
      break;
    case 6:
    case 7: {
      LRGBColor c = borderStyle == 6 ? c1 : c2;
      FillBox(page, c, x, y, width, thin);
      FillBox(page, c, x, y + gap + thin, width, thin);
      break;
    }
    default:
      // The two are mirror images: a header has its thick band at the top with the thin one below,
      // a footer has the thin band first and the thick one at the bottom.
      if (isHeader) {
        FillBox(page, c1, x, y, width, thick);
        FillBox(page, c2, x, y + gap + thick, width, thin);
      } else {
        FillBox(page, c2, x, y, width, thin);
        FillBox(page, c1, x, y + gap + thin, width, thick);
      }
      break;
  }
}

// Measuring and drawing share the same font choice and wrapping, so the height from a measureOnly
// call matches that of the later drawing call with the same width.
int DrawTitleHeader(LLayoutPage page, const LTemplateRecord& style, const char* title, int* x, int* y, int width,
                    bool measureOnly) {
  LDocumentTextStyle text;
  ReadStyleOrGlobal(&text, style, ReadInvoiceTitleTextStyle);
  LGuiFont fontA;
  MakeDocumentFont(&fontA, page, text, 2.0);
  int headingStyle = GetHeadingStyle(style, "InvoiceTitleHeaderStyle");
  HeaderStylePadding padding = BlockPadding(page, headingStyle);
  int w = width - padding.left - padding.right;
  SelectFont(page, fontA);
  int natural = MeasureLineWidth(page, title);
  // A title too wide at double size is tried at 1.75. If it still doesn't fit on one line, the
  // smaller size gains nothing, so the title goes back to double size and wraps.
  if (natural > w) {
    LGuiFont fontB;
    MakeDocumentFont(&fontB, page, text, 1.75);
    SelectFont(page, fontB);
    natural = MeasureLineWidth(page, title);
    if (natural > w) {
      SelectFont(page, fontA);
      natural = MeasureLineWidth(page, title);
    }
  }
  // Uses whichever font the choice above left selected, so nothing may select another font in
  // between.
  int t = MeasureWrappedHeight(page, title, w);
  int h = padding.top + t + padding.bottom;
  if (!measureOnly) {
    // The box hugs the text instead of filling the width. With w = 500 and a title 200 wide,
    // alignment 1 moves the box 300 to the right, alignment 2 moves it 150, and any other value
    // leaves it at x.
    int clipped = std::min(natural, w);
    int boxWidth = clipped + padding.left + padding.right;
    int boxLeft = *x;
    if (text.align == 1) boxLeft += w - clipped;
    if (text.align == 2) boxLeft += (w - clipped) / 2;
    // Whitens the area first, so nothing drawn earlier shows through a heading style that doesn't
    // fill its box.
    FillBox(page, LMakeRGBColor(255, 255, 255), boxLeft, *y, boxWidth, h);
    DrawHeaderStyleBox(page, boxLeft, *y, boxWidth, h, t, headingStyle, style);
    *x += padding.left;
    *y += padding.top;
    SetTextColor(page, text.color);
    if (padding.layoutText) {
      DrawLayoutText(page, title, *x, *y, w, t, text.align);
    } else {
      // A title that wraps is drawn 5 units wider than it was measured, so rounding can't push a
      // word onto a line that t has no room for.
      DrawWrappedLayoutText(page, title, *x, *y, natural > w ? w + 5 : w, t, text.align);
    }
    *y += t + padding.bottom;
    SetTextColor(page, LRGBColor());
  }
  RestoreFont(page);
  return h;
}

// Returns the larger of the natural height and minHeight. A caller can measure two neighbouring
// blocks first and then draw both with the greater height to get boxes of equal size.
int DrawAddressHeader(LLayoutPage page, const char* caption, const char* name, const char* address,
                      const char* extra, const LTemplateRecord& style, int* x, int* y, int width, int minHeight,
                      bool measureOnly) {
  // A caption alone is not worth a block: the result is 0 whatever minHeight says, and x and y
  // stay where they are.
  if (!*name && !*address && !*extra) return 0;
  BlockFonts fonts(page, style, ReadHeaderTextStyle);
  const LDocumentTextStyle& captionStyle = fonts.headStyle;
  const LDocumentTextStyle& body = fonts.bodyStyle;
  const LGuiFont& captionFont = fonts.head;
  const LGuiFont& bodyFont = fonts.body;
  int headingStyle = GetHeadingStyle(style, "BillToShipToHeaderStyle");
  HeaderStylePadding padding = BlockPadding(page, headingStyle);
  int w = width - padding.left - padding.right;
  SelectFont(page, captionFont);
  int c = MeasureWrappedHeight(page, caption, w);
  // Each height is measured in the font that later draws the text, so the caption is measured
  // before the switch to the body font.
  SelectFont(page, bodyFont);
  int nh = MeasureWrappedHeight(page, name, w);
  int eh = MeasureWrappedHeight(page, extra, w);
  int ah = MeasureWrappedHeight(page, address, w);
  int natural = padding.top + c + padding.headingGap + nh + eh + ah + padding.bottom;
  // Only the box grows to minHeight. With a natural height of 150 and a minHeight of 200, the box
  // and the result are 200 while the text keeps its place at the top.
  int h = std::max(natural, minHeight);
  if (measureOnly) {
    RestoreFont(page);
    return h;
  }
  DrawHeaderStyleBox(page, *x, *y, width, h, c, headingStyle, style);
  *y += padding.top;
  *x += padding.left;
  if (*caption) {
    SelectFont(page, captionFont);
    SetTextColor(page, captionStyle.color);
    DrawBlockText(page, padding, caption, *x, *y, w, c, captionStyle.align);
    *y += c;
  }
  *y += padding.headingGap;
  SelectFont(page, bodyFont);
  SetTextColor(page, body.color);
  // The extra text is printed between the name and the address. The heights array must keep the
  // same order as the texts.
  const char* texts[3] = {name, extra, address};
  int heights[3] = {nh, eh, ah};
  for (int i = 0; i < 3; ++i) {
    if (!*texts[i]) continue;
    DrawBlockText(page, padding, texts[i], *x, *y, w, heights[i], body.align);
    *y += heights[i];
  }
  *y += padding.bottom;
  RestoreFont(page);
  SetTextColor(page, LRGBColor());
  return h;
}

void MeasureCompanyLogo(LLayoutPage page, LDataRecord& company, int maxWidth, int* width, int* height,
                        double logoHeight) {
  LGuiJPG image;
  int lw = 0;
  int lh = 0;
  // Without a readable logo the outputs are left untouched, so callers must set them beforehand.
  if (!LoadSizedLogo(page, company, logoHeight, image, &lw, &lh)) return;
  *width = std::min(lw, maxWidth);
  *height = lh;
}

// Leaves x at the logo's right edge and y at its bottom edge, so callers that put text beside or
// below it adjust from there. The width serves only the centring; the logo is drawn at its own
// size.
void DrawCompanyLogo(LLayoutPage page, LDataRecord& company, int* x, int* y, int width, bool centred,
                     double logoHeight) {
  LGuiJPG image;
  int lw = 0;
  int lh = 0;
  // Nothing is moved when there is no readable logo.
  if (!LoadSizedLogo(page, company, logoHeight, image, &lw, &lh)) return;
  if (centred) *x += (width - lw) / 2;
  // A page without a cairo context skips the picture but still moves x and y below, so the layout
  // stays the same.
  if (cairo_t* cr = page.Context().GetPlatformContext()) image.Draw(cr, *x, *y, lw, lh);
  *y += lh;
  *x += lw;
}

// Picks one of four arrangements: text only; logo beside the text with a box around the text alone
// (heading styles 7 to 10); logo beside the text with one box around both; or logo above the text.
// The text is then drawn by shared code, so each arrangement must leave x and y at the text's top
// left corner and textWidth at its column width.
void DrawCompanyInfo(LLayoutPage page, LDataRecord& company, const LTemplateRecord& style, int* x, int* y, int width,
                     double logoHeight, bool envelope, bool includesLogo) {
  int headingStyle = GetHeadingStyle(style, "CompanyInfoHeaderStyle");
  HeaderStylePadding pad = BlockPadding(page, headingStyle);
  int lw = 0;
  int lh = 0;
  if (includesLogo) MeasureCompanyLogo(page, company, width, &lw, &lh, logoHeight);
  BlockFonts fonts(page, style, ReadCompanyNameTextStyle);
  const LDocumentTextStyle& nameStyle = fonts.headStyle;
  const LDocumentTextStyle& body = fonts.bodyStyle;
  const LGuiFont& nameFont = fonts.head;
  const LGuiFont& bodyFont = fonts.body;
  LShortString name;
  LShortString number;
  LLongString address;
  LLongString contact;
  company.GetString("Name", "", name);
  company.GetString("Number", "", number);
  company.GetLongString("Address", "", address);
  company.GetLongString("Contact", "", contact);
  bool forceRight = style.GetBool("ForceCompanyInfoRight", false);
  // The gap exists only with a logo, so without one tw and tw2 come out equal.
  int g = includesLogo && lw > 0 ? page.Inches(0.2) : 0;
  int tw = width - lw - g - pad.left - pad.right;
  int tw2 = width - pad.left - pad.right;
  int nameH = 0, numH = 0, addrH = 0, contactH = 0;
  // Sets the four heights for a given column width and leaves the body font selected, which the
  // width measurement of minW below relies on.
  auto measure = [&](int textWidth) {
    SelectFont(page, nameFont);
    nameH = MeasureWrappedHeight(page, name, textWidth);
    SelectFont(page, bodyFont);
    numH = MeasureWrappedHeight(page, number, textWidth);
    addrH = MeasureWrappedHeight(page, address, textWidth);
    contactH = MeasureWrappedHeight(page, contact, textWidth);
  };
  measure(tw);
  int bodyH = numH + addrH + contactH;
  // The narrowest column accepted beside a logo is five wide letters of the body font.
  int minW = MeasureLineWidth(page, "WWWWW");
  bool styles7to10 = headingStyle >= 7 && headingStyle <= 10;
  // In styles 7 to 10 the text has a box of its own beside the logo, so that box's padding has to
  // fit into the logo's height too.
  int need = nameH + bodyH + (styles7to10 ? pad.top + pad.headingGap + pad.bottom : 0);
  // The logo goes beside the text by itself only if the column is wide enough and the text is no
  // taller than the logo. With a logo 75 high, a name of 20 and a body of 50 fit (70); a body of
  // 60 makes 80 and sends the text below. ForceCompanyInfoRight skips this test through the next
  // flag, leaving automatic false.
  bool automatic = tw >= 1 && includesLogo && !envelope && !forceRight && tw >= minW && lh >= need;
  int x0 = *x;
  int y0 = *y;
  int textWidth = tw;
  bool beside = includesLogo && (automatic || forceRight);
  if (!includesLogo) {
    DrawHeaderStyleBox(page, *x, y0, width, nameH + bodyH + pad.top + pad.headingGap + pad.bottom, nameH,
                       headingStyle, style);
    *x += pad.left;
    *y += pad.top;
  } else if (beside && styles7to10) {
    // The box starts right of the logo and its gap and is as high as the logo. The box is drawn
    // before the logo and text so that it lies beneath them.
    DrawHeaderStyleBox(page, x0 + g + lw, y0, width - g - lw, lh, nameH, headingStyle, style);
    DrawCompanyLogo(page, company, x, y, tw2, false, logoHeight);
    *x += g + pad.left;
    *y = y0 + pad.top;
  } else if (beside) {
    // One box encloses logo and text, its height taken from the logo. The heading height passed is
    // 0, since no part of this box is set off for the name.
    DrawHeaderStyleBox(page, x0, y0, width, pad.top + lh + pad.bottom, 0, headingStyle, style);
    *x += pad.left;
    *y += pad.top;
    DrawCompanyLogo(page, company, x, y, tw2, false, logoHeight);
    *x += g;
    *y = y0 + pad.top;
  } else {
    // The heights so far were for the narrow column beside the logo. Below it the text has the
    // full width and may wrap into fewer lines, so it is measured again before any box is sized.
    measure(tw2);
    bodyH = numH + addrH + contactH;
    textWidth = tw2;
    int v = page.Inches(0.1);
    // Styles 7 to 10 draw the logo free and put the box under it around the text; the other styles
    // draw one box around both, so the box has to come before the logo.
    if (styles7to10) {
      DrawCompanyLogo(page, company, x, y, tw2, false, logoHeight);
      *y += v;
      *x -= std::min(lw, tw2);
      DrawHeaderStyleBox(page, *x, *y, width, nameH + bodyH + pad.top + pad.headingGap + pad.bottom, nameH,
                         headingStyle, style);
      *y += pad.top;
      *x += pad.left;
    } else {
      DrawHeaderStyleBox(page, *x, y0, width, nameH + bodyH + v + lh + pad.top + pad.bottom, 0, headingStyle, style);
      *y += pad.top;
      *x += pad.left;
      DrawCompanyLogo(page, company, x, y, tw2, false, logoHeight);
      *y += v;
      *x -= std::min(lw, tw2);
    }
  }
  SelectFont(page, nameFont);
  SetTextColor(page, nameStyle.color);
  if (pad.layoutText) {
    DrawLayoutText(page, name, *x, *y, textWidth, nameH, nameStyle.align);
  } else {
    DrawWrappedLayoutText(page, name, *x, *y, textWidth, nameH, nameStyle.align);
  }
  *y += nameH + pad.headingGap + 5;
  SelectFont(page, bodyFont);
  SetTextColor(page, body.color);
  if (pad.layoutText) {
    // The layout call takes a single text, so the parts are joined by line breaks. Empty parts are
    // skipped, or they would leave blank lines between the others.
    std::string joined;
    for (const char* part : {number.c_str(), address.c_str(), contact.c_str()}) {
      if (!*part) continue;
      if (!joined.empty()) joined += "\r\n";
      joined += part;
    }
    if (!joined.empty()) DrawLayoutText(page, joined.c_str(), *x, *y, textWidth, bodyH, body.align);
    *y += bodyH;
  } else {
    const char* parts[3] = {number.c_str(), address.c_str(), contact.c_str()};
    int heights[3] = {numH, addrH, contactH};
    for (int i = 0; i < 3; ++i) {
      if (!*parts[i]) continue;
      DrawWrappedLayoutText(page, parts[i], *x, *y, textWidth, heights[i], body.align);
      *y += heights[i];
    }
  }
  // Here y is set rather than added up: the text was found to fit the logo's height, so the block
  // ends with the logo's row however short the text is.
  if (automatic) {
    *y = styles7to10 ? y0 + lh : y0 + pad.top + lh + pad.bottom;
  } else {
    *y += lh + pad.bottom;
  }
  RestoreFont(page);
  SetTextColor(page, LRGBColor());
}

// The height is measured at the unshifted width. A text that measures 0 is not drawn and returns
// 0, so callers can stack optional texts without testing them.
int DrawMeasuredText(LLayoutPage page, const char* text, int x, int y, int width) {
  int h = MeasureWrappedHeight(page, text, width);
  x += BracketShift(page, text);
  if (h > 0) page.Context().DrawText(text, x, y, width, h, 0, 0, 1, 0);
  return h;
}

int GetStyledContentWidth(LLayoutPage page, const LProfile& profile) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LTemplateRecord style;
  LoadDocumentStyle(profile, nullptr, 0, &style);
  DocumentPageMargins margins;
  ComputePageMargins(&margins, options, page, false, &style);
  return margins.contentWidth;
}

void DrawCompanyHeading(LLayoutPage page, LProfile& profile, int* x, int* y, bool fitLogo, int widthLimit,
                        double logoHeight) {
  LShortString name;
  LShortString number;
  LLongString address;
  LLongString contact;
  LShortString logoPath;
  ReadCompanyHeader(profile, name, number, address, contact, logoPath);
  // Without a limit from the caller, the heading may reach from x to the middle of the page.
  int tw = page.PageWidth() / 2 - *x;
  if (widthLimit > 0) tw = widthLimit;
  LGuiFont bold;
  LGuiFont regular;
  MakePageFont(&bold, page, "Helvetica", 700, false, 12);
  MakePageFont(&regular, page, "Helvetica", 400, false, 11);
  int lh = 0;
  if (IsRegularFilePath(logoPath)) {
    LGuiJPG image;
    int pw = 0;
    int ph = 0;
    if (image.LoadFile(logoPath)) image.GetSize(&pw, &ph);
    // A file that fails to load leaves ph at 0, so the heading falls back to text only and the
    // division is never reached with 0.
    if (ph != 0) {
      double lw = static_cast<double>(pw) / ph * logoHeight;
      int dw = page.Inches(lw);
      // Only the width is capped, first to the text width when fitLogo is set, then to the
      // caller's limit or the styled content width; the height stays at logoHeight.
      if (fitLogo) dw = std::min(dw, tw);
      int limit = widthLimit > 0 ? widthLimit : GetStyledContentWidth(page, profile);
      dw = std::min(dw, limit);
      lh = page.Inches(logoHeight);
      if (cairo_t* cr = page.Context().GetPlatformContext()) image.Draw(cr, *x, *y, dw, lh);
      // Compares the uncapped width, in inches: at 0.75 high, a logo 1.6 wide puts the text below
      // it, while one 1.5 wide has the text beside it. With fitLogo the text goes below whatever
      // the shape.
      if (lw > 2 * logoHeight || fitLogo) {
        *y += lh + page.Inches(0.1);
      } else {
        *x += dw + page.Inches(0.2);
        tw -= dw;
      }
    }
  }
  // With the logo beside the text this is the logo's bottom edge, so a short address can't end the
  // heading higher than the logo.
  int floor = *y + lh;
  SelectFont(page, bold);
  *y += DrawMeasuredText(page, name, *x, *y, tw);
  SelectFont(page, regular);
  if (!number.IsEmpty()) *y += DrawMeasuredText(page, number, *x, *y, tw);
  *y += DrawMeasuredText(page, address, *x, *y, tw);
  *y = std::max(*y + DrawMeasuredText(page, contact, *x, *y, tw), floor);
  // The bold font stays selected on return instead of being restored, so a caller that wants
  // another font must select it.
  SelectFont(page, bold);
}
