#pragma once
// LDocumentSummaryPanel: the owner-drawn totals box at the lower right of the document windows.
// It shows caption/value lines (subtotal, shipping, up to five tax rows, total) centred in its
// height, and for the ledger windows one header line at its top left. It draws only what its
// owner put into it; the owner computes the amounts, then calls UpdateContentSize.
//
// Main thread only.

#include "foundation/text/string.h"
#include "graphics/font.h"
#include "ui/controls/views.h"

class LWindow;
struct LPixelRect;

class LDocumentSummaryPanel : public LPaintControl {
 public:
  static constexpr int kRows = 5;

  LDocumentSummaryPanel() = default;
  ~LDocumentSummaryPanel() override = default;
  LDocumentSummaryPanel(const LDocumentSummaryPanel&) = delete;
  LDocumentSummaryPanel& operator=(const LDocumentSummaryPanel&) = delete;

  // Makes the panel's view with the control ID in the window at the pixel rectangle and the
  // fonts at the window's scale. False without a content view.
  bool Create(LWindow* window, int controlId, const LPixelRect& rect);
  // Row 1 to 5: the caption becomes "%s:" of caption, the value is copied; other rows are ignored.
  void SetRow(int row, const char* caption, const char* value);
  // Empties the rows and the total, subtotal and shipping lines (the header stays).
  void ClearLines();
  // Measures the content again and redraws.
  void UpdateContentSize();

  // The height in pixels of the centred block (subtotal, shipping, rows, total) as last measured.
  int ContentHeight() const { return m_contentHeight; }

  void OnPaint(LPaintContext& context) override;
  void OnBackingScaleChanged(double scale) override;

  LShortString m_rowValues[kRows];
  LShortString m_rowCaptions[kRows];
  LShortString m_totalValue, m_totalCaption;
  LShortString m_subtotalValue, m_subtotalCaption;
  LShortString m_shippingValue, m_shippingCaption;
  LShortString m_headerValue, m_headerCaption;
  int m_paintStyle = 4;  // handed to the window layer as it is

 private:
  struct Line {
    int captionColumn = 0;
    int height = 0;
  };
  Line MeasureLine(const LGuiFont& font, const char* caption, const char* value) const;
  void MakeFonts(double scale);
  // Content height of the block in pixels.
  int Measure() const;

  LGuiFont m_boldFont;
  LGuiFont m_normalFont;
  int m_contentHeight = 0;
};

class LProfile;
struct LInvoiceTotals;

// Shows a sales document's totals in the panel: up to five tax rows by name, the subtotal, the
// shipping when there is any and the total, each as the business's money; then sizes the panel.
void LShowDocumentTotals(LDocumentSummaryPanel& panel, const LProfile& profile, const LInvoiceTotals& totals);
