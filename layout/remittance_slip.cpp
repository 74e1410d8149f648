// The remittance slip of an invoice.

#include "layout/remittance_slip.h"

#include "layout/item_table.h"

namespace {

// Measures the slip's parts first and draws them from the same figures, so the height reported
// with measureOnly and the height of the drawn box agree. Column extents, fonts and heading style
// are settled before either path is taken. Drawing then runs from top to bottom, with *y as the
// shared cursor: box, heading, lines, detach text.
constexpr const char* kDetachText = "Detach and return with payment";

// The slip's heading style: the global one keeps only the styles that decorate a box without a
// heading text (3 to 6).
int SlipHeadingStyle(const LTemplateRecord& style) {
  if (!style.GetBool("UseGlobalHeaderStyle", true)) return style.GetInt("RemittanceSlipHeaderStyle", 0);
  int global = style.GetInt("GlobalHeaderStyle", 0);
  // A global style of 4 stays 4, while 2 or 7 gives 0; the slip's own style above is not limited
  // this way.
  return global >= 3 && global <= 6 ? global : 0;
}

}  // namespace

int DrawRemittanceSlip(LLayoutPage page, int* y, const DocumentPageMargins& margins, const LReportTable& slip,
                       uint64_t pageCounter, const LTemplateRecord& style, bool measureOnly) {
  LColumnExtent extents[kMaxColumnExtents];
  LayoutItemColumns(page, slip, margins.side, margins.side, extents, nullptr, false);
  LDocumentTextStyle text;
  ReadStyleOrGlobal(&text, style, ReadOtherTextStyle);
  LGuiFont smallFont, headingFont;
  MakePageFont(&smallFont, page, text.face, text.weight, text.italic, text.size - 1);
  MakePageFont(&headingFont, page, text.face, 700, text.italic, text.size);
  // Measuring uses the selected font, so each font must be selected before its text is measured.
  SelectFont(page, smallFont);
  const int detachHeight = MeasureWrappedHeight(page, kDetachText, MeasureLineWidth(page, kDetachText));
  SelectFont(page, headingFont);
  const int headingHeight = MeasureWrappedHeight(page, "REMITTANCE", MeasureLineWidth(page, "REMITTANCE"));
  const int headingStyle = SlipHeadingStyle(style);
  HeaderStylePadding pad;
  SetDefaultPadding(&pad, page);
  ComputeHeaderStylePadding(&pad, page, headingStyle);
  const int linesHeight = MeasureItemTableHeight(page, slip, extents, nullptr, false);
  const int height = detachHeight + headingHeight + pad.top + pad.bottom + linesHeight;
  if (measureOnly) {
    RestoreFont(page);
    return height;
  }
  const int top = *y;
  // Needs the full height up front, and is drawn before the texts so that they lie over it.
  DrawHeaderStyleBox(page, margins.side, top, margins.contentWidth, height, 0, headingStyle, style);
  *y += pad.top;
  SelectFont(page, headingFont);
  SetTextColor(page, text.color);
  DrawWrappedLayoutText(page, "REMITTANCE", extents[0].left, *y, extents[1].right - extents[0].left, headingHeight,
                        2);
  *y += headingHeight;
  DrawItemTable(page, slip, y, margins, extents, &pageCounter, 0, 0, false, nullptr, false);
  // The band kept at the foot of the box carries its line, centred.
  SelectFont(page, smallFont);
  SetTextColor(page, text.color);
  // *y is not moved past this text or pad.bottom; the box's bottom is the starting *y plus the
  // returned height.
  DrawWrappedLayoutText(page, kDetachText, margins.side, *y, margins.contentWidth, detachHeight, 2);
  RestoreFont(page);
  return height;
}
