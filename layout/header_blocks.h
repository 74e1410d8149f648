#pragma once
// The blocks at the head of a document page: the page border, the header and footer borders, the
// title header, the bill-to and ship-to blocks, the company information block with its logo, and
// the company heading of report and receipt pages. Each takes the page (canvas or PDF device, see
// page_frame.h) and moves x and y as its comment says.

#include <cstdint>

#include "foundation/store/data_record.h"
#include "layout/page_frame.h"

class LProfile;

// A single or double rule around the content rectangle (outside it) in the style's BorderStyle.
void DrawPageBorder(LLayoutPage page, int x, int y, int width, int height, const LTemplateRecord& style);
// The header (isHeader) or footer border across width from (x, y) in HeaderBorderStyle or
// FooterBorderStyle 1..8.
void DrawHeaderFooterBorder(LLayoutPage page, int x, int y, int width, bool isHeader, const LTemplateRecord& style);
// The title in its heading box; returns its height. Drawing moves x right by the left padding and
// y down by the height; measureOnly draws nothing and moves nothing.
int DrawTitleHeader(LLayoutPage page, const LTemplateRecord& style, const char* title, int* x, int* y, int width,
                    bool measureOnly);
// An addressee block (caption, name, extra text, address); returns its height, 0 when name,
// address and extra are all empty. Drawing moves x by the left padding and y by the natural height.
int DrawAddressHeader(LLayoutPage page, const char* caption, const char* name, const char* address,
                      const char* extra, const LTemplateRecord& style, int* x, int* y, int width, int minHeight,
                      bool measureOnly);
// The logo of the company record (LogoJpeg, after the repair of a moved path), logoHeight inches
// high; Measure gives min(logo width, maxWidth) and the height; nothing without a readable logo.
void MeasureCompanyLogo(LLayoutPage page, LDataRecord& company, int maxWidth, int* width, int* height,
                        double logoHeight);
void DrawCompanyLogo(LLayoutPage page, LDataRecord& company, int* x, int* y, int width, bool centred,
                     double logoHeight);
// The company's name, number, address and contact lines with the logo beside or above them.
void DrawCompanyInfo(LLayoutPage page, LDataRecord& company, const LTemplateRecord& style, int* x, int* y, int width,
                     double logoHeight, bool envelope, bool includesLogo);

// Report and receipt pages: the company heading stacked at (x, y); x ends at the text's left edge
// and y below the heading.
void DrawCompanyHeading(LLayoutPage page, LProfile& profile, int* x, int* y, bool fitLogo, int widthLimit,
                        double logoHeight);
// Draws a text left-aligned and wrapped at width (with the closing-bracket shift); returns its height.
int DrawMeasuredText(LLayoutPage page, const char* text, int x, int y, int width);
// The content width of a page in the business's own style.
int GetStyledContentWidth(LLayoutPage page, const LProfile& profile);

// The PDF variants under their own names.
inline void DrawPageBorderOnPage(LPdfPaintDevice* d, int x, int y, int w, int h, const LTemplateRecord& s) {
  DrawPageBorder(d, x, y, w, h, s);
}
inline void DrawHeaderFooterBorderOnPage(LPdfPaintDevice* d, int x, int y, int w, bool header,
                                         const LTemplateRecord& s) {
  DrawHeaderFooterBorder(d, x, y, w, header, s);
}
inline int DrawTitleHeaderOnPage(LPdfPaintDevice* d, const LTemplateRecord& s, const char* t, int* x, int* y, int w,
                                 bool measureOnly) {
  return DrawTitleHeader(d, s, t, x, y, w, measureOnly);
}
inline int DrawAddressHeaderOnPage(LPdfPaintDevice* d, const char* c, const char* n, const char* a, const char* e,
                                   const LTemplateRecord& s, int* x, int* y, int w, int minHeight, bool measureOnly) {
  return DrawAddressHeader(d, c, n, a, e, s, x, y, w, minHeight, measureOnly);
}
inline void DrawCompanyInfoOnPage(LPdfPaintDevice* d, LDataRecord& c, const LTemplateRecord& s, int* x, int* y, int w,
                                  double logoHeight, bool envelope, bool includesLogo) {
  DrawCompanyInfo(d, c, s, x, y, w, logoHeight, envelope, includesLogo);
}
inline void DrawCompanyLogoOnPage(LPdfPaintDevice* d, LDataRecord& c, int* x, int* y, int w, bool centred,
                                  double logoHeight) {
  DrawCompanyLogo(d, c, x, y, w, centred, logoHeight);
}
inline void DrawCompanyHeadingOnPage(LPdfPaintDevice* d, LProfile& b, int* x, int* y, bool fit, int limit, double lh) {
  DrawCompanyHeading(d, b, x, y, fit, limit, lh);
}
