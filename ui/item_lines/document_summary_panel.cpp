// The totals panel: measuring one caption/value line, the content height, and painting the
// header and the centred block.

#include "ui/item_lines/document_summary_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "graphics/paint_context.h"
#include "graphics/text.h"
#include "ui/controls/paint_controls.h"
#include "ui/controls/views.h"
#include "ui/window/window.h"

namespace {

// Measures and paints a document's totals as caption and value lines centred in a box, with an
// optional header above. LShowDocumentTotals clears the old lines, fills in the new ones and ends
// with UpdateContentSize, which measures them and asks for a redraw. Measure and OnPaint both go
// through MeasureLine, so they must agree on the lines and on the font of each. The fonts follow
// the window's scale and have to exist before anything is measured.
constexpr double kDocumentSummaryPanelSystemFontSize = 13;
constexpr int kInset = 10;

// Rounding up keeps the fraction of a pixel that the text still needs: 12.1 becomes 13.
int Ceil(float value) { return static_cast<int>(std::ceil(value)); }

}  // namespace

bool LDocumentSummaryPanel::Create(LWindow* window, int controlId, const LPixelRect& rect) {
  // The fonts come first, so they are ready when the new view paints or is measured.
  MakeFonts(window->GetBackingScaleFactor());
  return LCreatePaintControl(window, controlId, this, rect, true) != nullptr;
}

void LDocumentSummaryPanel::MakeFonts(double scale) {
  // A scale below 1 counts as 1: scale 2 gives size 26, scale 0.5 still 13.
  const float size = static_cast<float>(kDocumentSummaryPanelSystemFontSize * std::max(1.0, scale));
  (void)m_boldFont.CreateFont("", true, false, 0, size);
  (void)m_normalFont.CreateFont("", false, false, 0, size);
}

void LDocumentSummaryPanel::OnBackingScaleChanged(double scale) {
  MakeFonts(scale);
  // Text heights change with the fonts, so the old content height no longer holds.
  m_contentHeight = Measure();
}

void LDocumentSummaryPanel::SetRow(int row, const char* caption, const char* value) {
  // Rows count from 1, the arrays from 0.
  if (row < 1 || row > kRows) return;
  std::string text = caption ? caption : "";
  // The colon is added even to a null or empty caption, so a row that was set is not empty to the
  // painter until ClearLines empties it.
  text += ':';
  m_rowCaptions[row - 1] = text.c_str();
  m_rowValues[row - 1] = value ? value : "";
}

void LDocumentSummaryPanel::ClearLines() {
  // Nothing is measured or redrawn here; the content height stays as it was until
  // UpdateContentSize or the next paint.
  for (int i = 0; i < kRows; ++i) {
    m_rowCaptions[i].Clear();
    m_rowValues[i].Clear();
  }
  m_totalValue.Clear();
  m_totalCaption.Clear();
  m_subtotalValue.Clear();
  m_subtotalCaption.Clear();
  m_shippingValue.Clear();
  m_shippingCaption.Clear();
}

void LDocumentSummaryPanel::UpdateContentSize() {
  m_contentHeight = Measure();
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

LDocumentSummaryPanel::Line LDocumentSummaryPanel::MeasureLine(const LGuiFont& font, const char* caption,
                                                                const char* value) const {
  Line line;
  // The value starts 20 pixels after the caption's width on one line.
  line.captionColumn = Ceil(LMeasureTextWidth(font, caption)) + 20;
  LDrawTextFormat wrapped;
  wrapped.wrap = 1;
  float w = 0, h = 0;
  // The caption may wrap over the whole panel width, the value only over what the caption column
  // leaves. The minimum of 1 keeps the width positive while the panel has no size or the caption
  // is wider than the panel. The height of 1e6 sets no practical limit.
  LMeasureText(font, caption, 0, 0, static_cast<float>(std::max(1, m_pixelWidth)), 1e6f, wrapped, &w, &h);
  // An empty text counts as no height, so unused lines take no room in the block.
  const int captionHeight = *caption ? Ceil(h) : 0;
  w = h = 0;
  LMeasureText(font, value, 0, 0, static_cast<float>(std::max(1, m_pixelWidth - line.captionColumn)), 1e6f,
               wrapped, &w, &h);
  const int valueHeight = *value ? Ceil(h) : 0;
  // The taller side decides: a caption of 16 beside a value wrapped to 32 gives a line of 32.
  line.height = std::max(captionHeight, valueHeight);
  return line;
}

int LDocumentSummaryPanel::Measure() const {
  int height = 0;
  // The sum has to cover the same lines in the same fonts as OnPaint draws, or the block would sit
  // off centre. The header is left out, as it has its own place at the top.
  for (int i = 0; i < kRows; ++i)
    height += MeasureLine(m_normalFont, m_rowCaptions[i].c_str(), m_rowValues[i].c_str()).height;
  height += MeasureLine(m_normalFont, m_shippingCaption.c_str(), m_shippingValue.c_str()).height;
  height += MeasureLine(m_normalFont, m_subtotalCaption.c_str(), m_subtotalValue.c_str()).height;
  height += MeasureLine(m_boldFont, m_totalCaption.c_str(), m_totalValue.c_str()).height;
  return height;
}

void LDocumentSummaryPanel::OnPaint(LPaintContext& context) {
  const int width = m_pixelWidth, height = m_pixelHeight;
  // A disabled panel is a plain grey area; the content height is not measured on this path.
  if (!m_enabled || !m_paintView || !m_paintView->IsEnabled()) {
    context.FillRect(LGuiSolidBrush(LMakeColorAlpha(100, 100, 100)), 0, 0, width, height);
    return;
  }
  // Measured again because the lines are public and the width may have changed since the last
  // UpdateContentSize.
  m_contentHeight = Measure();
  context.FillRect(LGuiSolidBrush(LMakeColorAlpha(kLWindowBackgroundGrey, kLWindowBackgroundGrey,
                                                  kLWindowBackgroundGrey)),
                   0, 0, width, height);
  context.m_textColor = LMakeColorAlpha(0, 0, 0);

  if (!m_headerCaption.IsEmpty() || !m_headerValue.IsEmpty()) {
    const Line header = MeasureLine(m_boldFont, m_headerCaption.c_str(), m_headerValue.c_str());
    context.m_font = m_boldFont;
    context.DrawText(m_headerCaption.c_str(), kInset, kInset, header.captionColumn, header.height, 0, 0, 0, 0);
    context.m_font = m_normalFont;
    context.DrawText(m_headerValue.c_str(), header.captionColumn, kInset, header.captionColumn, header.height, 2,
                     0, 0, 0);
  }

  // In a height of 200, content of 120 starts at 40, less the view's origin. Content taller than
  // the panel starts at 0 instead of above the top edge.
  int y = std::max(0, height - m_contentHeight) / 2 - GetOriginY();
  auto draw = [&](const LGuiFont& font, const LShortString& caption, const LShortString& value) {
    // Leaving y alone for an empty line matches the zero height it has in Measure.
    if (caption.IsEmpty() && value.IsEmpty()) return;
    const Line line = MeasureLine(font, caption.c_str(), value.c_str());
    context.m_font = font;
    if (!caption.IsEmpty())
      context.DrawText(caption.c_str(), kInset, y, line.captionColumn, line.height, 0, 0, 1, 0);
    // The value's box ends kInset before the right edge: with a width of 300 and a caption column
    // of 90, it runs from 90 to 290.
    if (!value.IsEmpty())
      context.DrawText(value.c_str(), line.captionColumn, y, width - kInset - line.captionColumn, line.height, 2, 0,
                       0, 0);
    y += line.height;
  };
  draw(m_normalFont, m_subtotalCaption, m_subtotalValue);
  draw(m_normalFont, m_shippingCaption, m_shippingValue);
  for (int i = 0; i < kRows; ++i) draw(m_normalFont, m_rowCaptions[i], m_rowValues[i]);
  draw(m_boldFont, m_totalCaption, m_totalValue);
}

void LShowDocumentTotals(LDocumentSummaryPanel& panel, const LProfile& profile, const LInvoiceTotals& totals) {
  // Without this, a tax row or shipping line of the totals shown before would stay when the new
  // totals have none.
  panel.ClearLines();
  LShortString amount;
  int row = 1;
  for (const LInvoiceTaxRow& tax : totals.taxes) {
    // Taxes after the fifth are not shown. The total comes from totals and is not added up from
    // the rows, so it does not change.
    if (row > LDocumentSummaryPanel::kRows) break;
    amount.Clear();
    profile.FormatMoney(tax.amount, amount, " ");
    panel.SetRow(row++, tax.name.c_str(), amount.c_str());
  }
  panel.m_subtotalCaption = "Subtotal: ";
  amount.Clear();
  profile.FormatMoney(totals.subtotal, amount, " ");
  panel.m_subtotalValue = amount;
  // With zero shipping both texts stay empty, and the line takes no height.
  if (totals.shipping != 0) {
    panel.m_shippingCaption = "Shipping:";
    amount.Clear();
    profile.FormatMoney(totals.shipping, amount, " ");
    panel.m_shippingValue = amount;
  }
  panel.m_totalCaption = "Total: ";
  amount.Clear();
  profile.FormatMoney(totals.total, amount, " ");
  panel.m_totalValue = amount;
  // This comes last because it measures the texts set above.
  panel.UpdateContentSize();
}
